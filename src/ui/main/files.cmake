set(COMPONENT_SOURCES
    Main.h MainLayout.cpp MainMenus.cpp MainList.cpp MainTree.cpp MainFilters.cpp MainCommands.cpp
    MainDialogs.cpp
    FilterParts.h FilterParts.cpp
    BranchFrmUnit.h BranchFrmUnit.cpp)
