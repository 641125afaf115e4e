# End-to-end tests: each tests/e2e/<name>_test.cpp is one executable and one
# ctest entry, e2e_<name>_test. They start copies of the program's end-to-end
# build (the whole program, its devices answered by the test over a pipe)
# with the devcon stand-in in its driver folder.
set(KESTREL_E2E_DIR ${CMAKE_SOURCE_DIR}/tests/e2e)
set(KESTREL_HARNESS_LINK
  ${CMAKE_SOURCE_DIR}/tests/support/HarnessChannel.cpp ${CMAKE_SOURCE_DIR}/tests/support/HarnessMessage.cpp)

file(GLOB KESTREL_E2E_PROGRAM_SOURCES CONFIGURE_DEPENDS ${KESTREL_E2E_DIR}/program/*.cpp)
file(GLOB KESTREL_FAKE_AUDIO_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/support/FakeAudio*.cpp ${CMAKE_SOURCE_DIR}/tests/support/FakeCaptureClient.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/FakeDeviceEnumerator.cpp)
add_executable(KestrelEndToEnd WIN32 ${KESTREL_E2E_DIR}/KestrelEndToEnd.cpp
  ${KESTREL_E2E_PROGRAM_SOURCES} ${KESTREL_HARNESS_LINK} ${KESTREL_FAKE_AUDIO_SOURCES} ${KESTREL_RESOURCES})
target_include_directories(KestrelEndToEnd PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${KESTREL_E2E_DIR}/program
  $<$<COMPILE_LANGUAGE:RC>:${CMAKE_SOURCE_DIR}/app/main>)
target_link_libraries(KestrelEndToEnd PRIVATE KestrelApp)
target_link_options(KestrelEndToEnd PRIVATE -municode)
kestrel_resources_use_skins(KestrelEndToEnd)

add_executable(DevconStandIn WIN32 ${KESTREL_E2E_DIR}/devcon/DevconStandIn.cpp ${KESTREL_HARNESS_LINK})
target_include_directories(DevconStandIn PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_options(DevconStandIn PRIVATE -municode)

# The devices for scripts/run.sh, which starts the end-to-end build under Wine.
add_executable(SimulatedDevices ${KESTREL_E2E_DIR}/host/SimulatedDevices.cpp)
target_link_libraries(SimulatedDevices PRIVATE TestSupport)
target_link_options(SimulatedDevices PRIVATE -municode)

file(GLOB KESTREL_E2E_TESTS CONFIGURE_DEPENDS ${KESTREL_E2E_DIR}/*_test.cpp)
foreach(source ${KESTREL_E2E_TESTS})
  # Named apart from the in-process tests of the same subject.
  get_filename_component(base ${source} NAME_WE)
  set(name e2e_${base})
  # The program's stand-ins are built in as well, for the tests of the link itself.
  add_executable(${name} ${source} ${KESTREL_E2E_PROGRAM_SOURCES})
  target_include_directories(${name} PRIVATE ${KESTREL_E2E_DIR}/program)
  target_link_libraries(${name} PRIVATE TestSupport)
  target_link_options(${name} PRIVATE -municode)
  add_dependencies(${name} KestrelData KestrelEndToEnd DevconStandIn Kestrel)
  # Each takes a desktop lane: the program copies show their windows there.
  kestrel_add_test(${name})
endforeach()

# The single-instance tests run first starts of the end-to-end build.
if(TARGET single_instance_test)
  add_dependencies(single_instance_test KestrelEndToEnd DevconStandIn)
endif()
