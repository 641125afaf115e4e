# cmake -DFROM=<data folder> -DTO=<program folder> -P CopyData.cmake
# Copies the shipped data files into the program folder. The skin sources
# (SVG drawings and the table that renders them) are build input, not
# something the program reads, so they stay behind.
file(COPY ${FROM}/ DESTINATION ${TO}
  PATTERN "*.svg" EXCLUDE
  PATTERN "skins.txt" EXCLUDE)
