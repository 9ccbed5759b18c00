set(COMPONENT_SOURCES
    Main.h MainLayout.cpp MainList.cpp MainTree.cpp MainFilters.cpp
    FilterParts.h FilterParts.cpp
    BranchFrmUnit.h BranchFrmUnit.cpp)
