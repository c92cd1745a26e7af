# Build helpers shared by the whole tree.

# ktr_library(name folder deps...): a static library of every .cpp below
# `folder`, except the program's own entry point (app/main.cpp).
function(ktr_library name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/app/main\\.cpp$")
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/stub/${name}.cpp)
    file(WRITE ${stub} "// ${folder} holds no sources yet.\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# ktr_library_for(out rel): the library a test folder exercises, by the
# source folder it mirrors, so a test links only what it tests (and a
# half-built subsystem elsewhere does not stop it from building).
function(ktr_library_for out rel)
  set(map "platform:ktr_platform" "foundation/util:ktr_util" "foundation/ui:ktr_ui"
          "msgbase:ktr_msgbase" "config:ktr_config" "importers:ktr_importers"
          "message:ktr_message" "services:ktr_services" "reader:ktr_reader"
          "compose:ktr_compose" "packets:ktr_packets" "app:ktr_app")
  set(lib ktr_app)
  foreach(m ${map})
    string(REPLACE ":" ";" kv ${m})
    list(GET kv 0 prefix)
    list(GET kv 1 name)
    string(LENGTH ${prefix} n)
    string(SUBSTRING "${rel}/" 0 ${n} head)
    if(head STREQUAL prefix)
      set(lib ${name})
      break()
    endif()
  endforeach()
  set(${out} ${lib} PARENT_SCOPE)
endfunction()

# ktr_tests(root): every folder below `root` that holds .cpp files directly
# becomes one GoogleTest program (tests/msgbase/jam -> test_msgbase_jam),
# linked against every library, its cases registered with CTest.
# A folder may hold a helpers/ subfolder of programs the tests start;
# each helpers/*.cpp becomes its own program, named after the file.
function(ktr_tests root)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*.cpp)
  set(dirs "")
  foreach(f ${all})
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/${root} ${d})
    file(GLOB srcs ${d}/*.cpp)
    get_filename_component(leaf ${d} NAME)
    if(leaf STREQUAL "helpers")
      foreach(s ${srcs})
        get_filename_component(exe ${s} NAME_WE)
        ktr_library_for(lib ${rel})
        add_executable(${exe} ${s})
        target_link_libraries(${exe} PRIVATE ${lib})
      endforeach()
      continue()
    endif()
    string(REPLACE "/" "_" exe "test_${rel}")
    ktr_library_for(lib ${rel})
    add_executable(${exe} ${srcs})
    target_link_libraries(${exe} PRIVATE ${lib} GTest::gtest GTest::gmock GTest::gtest_main)
    # g++ 12 at -O2 reports -Wrestrict inside std::string for plain string
    # building (a known false positive); the tests build strings that way
    # everywhere, so the check is off for them alone.
    target_compile_options(${exe} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
    target_compile_definitions(${exe} PRIVATE
      KTR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KTR_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES ENVIRONMENT "KTR_BINARY_DIR=${CMAKE_BINARY_DIR};KTR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endforeach()
endfunction()

# ktr_benchmarks(root): each bench/*.cpp is one Google Benchmark program.
# They are built with everything else and never run by the tests.
function(ktr_benchmarks root)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*.cpp)
  foreach(s ${srcs})
    get_filename_component(n ${s} NAME_WE)
    add_executable(bench_${n} ${s})
    target_link_libraries(bench_${n} PRIVATE ktr_app benchmark::benchmark benchmark::benchmark_main)
    # A benchmark may make its input with a fixture script of the tree.
    target_compile_definitions(bench_${n} PRIVATE KTR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endforeach()
endfunction()

# ktr_fuzz_targets(root): every `root`/<name>_fuzz.cpp becomes the libFuzzer
# program <name>_fuzz, linked against every library, so a new target is one
# dropped file (its seeds: fuzz/corpus/<name>/, or made by fuzz/<name>_seeds.py).
function(ktr_fuzz_targets root)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*_fuzz.cpp)
  foreach(s ${srcs})
    get_filename_component(exe ${s} NAME_WE)
    add_executable(${exe} ${s})
    target_link_libraries(${exe} PRIVATE ktr_app)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()

# ktr_fixture_selftests(root): every fixture script `root`/<format>/<name>.py
# that has a "selftest" command is registered with CTest as fixture_<name>,
# so the scripts that check our drivers are themselves checked by CI.
function(ktr_fixture_selftests root)
  find_program(KTR_PYTHON3 python3 REQUIRED)
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*/*.py)
  foreach(s ${scripts})
    file(STRINGS ${s} has_selftest REGEX "def selftest\\(")
    if(has_selftest)
      get_filename_component(n ${s} NAME_WE)
      add_test(NAME fixture_${n} COMMAND ${KTR_PYTHON3} ${s} selftest)
    endif()
  endforeach()
endfunction()
