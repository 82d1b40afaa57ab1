# The programs are the folders under programs/ that hold a CMakeLists.txt, by name in sorted
# order; a folder added is picked up by the next build. Read by the suite (the top
# CMakeLists.txt) and by the benchmarks' own project (bench/CMakeLists.txt).
#   dbsuite_find_programs(SUITE_DIR OUT_VAR)   sets OUT_VAR to the names
function(dbsuite_find_programs suite_dir out_var)
  file(GLOB program_lists CONFIGURE_DEPENDS ${suite_dir}/programs/*/CMakeLists.txt)
  set(programs)
  foreach(program_list ${program_lists})
    get_filename_component(program_dir ${program_list} DIRECTORY)
    get_filename_component(program ${program_dir} NAME)
    list(APPEND programs ${program})
  endforeach()
  list(SORT programs)
  set(${out_var} ${programs} PARENT_SCOPE)
endfunction()
