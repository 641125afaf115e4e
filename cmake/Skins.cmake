# Renders the skin set: every line of data/skins/skins.txt names a file of the
# program folder's skins\theme1\, the SVG it is drawn from and its size and
# frames; rsvg-convert draws the PNG and ImageMagick assembles GIFs and the
# icon. Nothing rendered is committed, and the SVG sources stay out of the
# program folder (the data copy leaves them behind).

find_program(KESTREL_RSVG rsvg-convert PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
# Some machines put a stand-in "convert" earlier on PATH: ImageMagick's own.
find_program(KESTREL_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

set(KESTREL_SKIN_TABLE ${CMAKE_SOURCE_DIR}/data/skins/skins.txt)
set(KESTREL_SKIN_SOURCES ${CMAKE_SOURCE_DIR}/data/skins/theme1)
set(KESTREL_SKIN_DIR ${KESTREL_PROGRAM_DIR}/skins/theme1)
set(KESTREL_SKIN_WORK ${CMAKE_BINARY_DIR}/skin-frames)
# Drawings that the build makes itself (a keyboard picture, from the key
# rectangles of its layout) are named like the others and found here.
set(KESTREL_SKIN_GENERATED_SOURCES ${CMAKE_BINARY_DIR}/skin-sources)
# The sizes an icon file carries, from the notification area to the shell's
# largest view.
set(KESTREL_ICON_SIZES 16 20 24 32 40 48 64 128 256)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESTREL_SKIN_TABLE})
file(STRINGS ${KESTREL_SKIN_TABLE} skin_lines)
set(KESTREL_SKIN_FILES)

foreach(line IN LISTS skin_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(REGEX MATCHALL "[^ \t]+" fields "${line}")
  list(LENGTH fields field_count)
  if(field_count EQUAL 0)
    continue()
  endif()
  if(NOT field_count EQUAL 4)
    message(FATAL_ERROR "skins.txt: \"${line}\" needs output, source, size and frames")
  endif()
  list(GET fields 0 output)
  list(GET fields 1 source)
  list(GET fields 2 size)
  list(GET fields 3 frames)
  if(NOT size MATCHES "^([0-9]+)x([0-9]+)$")
    message(FATAL_ERROR "skins.txt: size \"${size}\" of ${output} is not WIDTHxHEIGHT")
  endif()
  set(width ${CMAKE_MATCH_1})
  set(height ${CMAKE_MATCH_2})
  if(NOT frames MATCHES "^[0-9]+(x[0-9]+)?$")
    message(FATAL_ERROR "skins.txt: frames \"${frames}\" of ${output} is not N or COLUMNSxROWS")
  endif()

  set(out ${KESTREL_SKIN_DIR}/${output})
  set(svg ${KESTREL_SKIN_SOURCES}/${source})
  if(NOT EXISTS ${svg})
    set(svg ${KESTREL_SKIN_GENERATED_SOURCES}/${source})
  endif()
  get_filename_component(out_dir ${out} DIRECTORY)
  string(MAKE_C_IDENTIFIER ${output} work_name)
  set(work ${KESTREL_SKIN_WORK}/${work_name})

  if(output MATCHES "\\.gif$")
    # The source holds the frames side by side; each becomes one GIF frame.
    # GIF keeps one bit of transparency, so soft edges are cut at half.
    math(EXPR strip_width "${width} * ${frames}")
    set(commands
      COMMAND ${KESTREL_RSVG} -w ${strip_width} -h ${height} -o ${work}.png ${svg}
      COMMAND ${KESTREL_CONVERT} ${work}.png -crop ${width}x${height} +repage
              -channel A -threshold 50% +channel -set dispose background
              -set delay 5 -loop 0 ${out})
  elseif(output MATCHES "\\.ico$")
    set(commands)
    set(icon_pngs)
    foreach(icon_size IN LISTS KESTREL_ICON_SIZES)
      list(APPEND commands COMMAND ${KESTREL_RSVG} -w ${icon_size} -h ${icon_size}
           -o ${work}-${icon_size}.png ${svg})
      list(APPEND icon_pngs ${work}-${icon_size}.png)
    endforeach()
    list(APPEND commands COMMAND ${KESTREL_CONVERT} ${icon_pngs} ${out})
  else()
    set(commands COMMAND ${KESTREL_RSVG} -w ${width} -h ${height} -o ${out} ${svg})
  endif()

  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir} ${KESTREL_SKIN_WORK}
    ${commands}
    DEPENDS ${svg} ${KESTREL_SKIN_TABLE}
    COMMENT "Rendering skin ${output}"
    VERBATIM)
  list(APPEND KESTREL_SKIN_FILES ${out})
endforeach()

add_custom_target(KestrelSkins ALL DEPENDS ${KESTREL_SKIN_FILES})

# A resource script of the target may name rendered skin files by their
# name under skins\theme1\ (the scroll-bar strips of Pelk.dll, the program's
# icon): windres finds them there, and the target waits for them.
function(kestrel_resources_use_skins target)
  target_include_directories(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:RC>:${KESTREL_SKIN_DIR}>)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.rc$")
      set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS ${KESTREL_SKIN_FILES})
    endif()
  endforeach()
  add_dependencies(${target} KestrelSkins)
endfunction()

# The contact sheet: every skin file on one picture, to look the set over.
# Built on request only (cmake --build build --target skin_sheet).
find_program(KESTREL_HOST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_custom_target(skin_sheet
  COMMAND ${KESTREL_HOST_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/skin-sheet.py
          ${KESTREL_PROGRAM_DIR} ${CMAKE_BINARY_DIR}/skin-sheet.png
  DEPENDS KestrelSkins
  COMMENT "Writing the skin set's contact sheet build/skin-sheet.png"
  VERBATIM)
