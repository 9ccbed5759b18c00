# talven_collect_sources(VAR DIR): every component folder below DIR that holds a
# files.cmake lists its own sources there (set(COMPONENT_SOURCES ...), paths
# relative to that folder); this gathers them into VAR, so adding a component
# touches no shared list.
function(talven_collect_sources var dir)
    set(result)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${dir}/files.cmake")
    list(SORT lists)
    foreach(list_file IN LISTS lists)
        get_filename_component(component_dir "${list_file}" DIRECTORY)
        set(COMPONENT_SOURCES)
        include("${list_file}")
        foreach(src IN LISTS COMPONENT_SOURCES)
            list(APPEND result "${component_dir}/${src}")
        endforeach()
    endforeach()
    set(${var} ${result} PARENT_SCOPE)
endfunction()

# talven_add_subdirs(DIR): add_subdirectory for every direct child of DIR with a
# CMakeLists.txt (test and benchmark groups register themselves this way).
function(talven_add_subdirs dir)
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${dir}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
            add_subdirectory("${child}")
        endif()
    endforeach()
endfunction()
