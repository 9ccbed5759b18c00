set(COMPONENT_SOURCES
    Main.h MainLayout.cpp MainMenus.cpp MainList.cpp MainTree.cpp MainFilters.cpp MainViews.cpp MainCommands.cpp
    MainRefresh.cpp MainDialogs.cpp MainHelp.cpp MainExchange.cpp MainAutoBackup.cpp
    ControlViews.h ControlViews.cpp
    FilterParts.h FilterParts.cpp
    BranchFrmUnit.h BranchFrmUnit.cpp
    SPHTMLHelp.h SPHTMLHelp.cpp
    AboutFrmUnit.h AboutFrmUnit.cpp
    ImportProblemsFrmUnit.h ImportProblemsFrmUnit.cpp
    ChartFrmUnit.h ChartFrmUnit.cpp)
