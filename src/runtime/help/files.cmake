set(COMPONENT_SOURCES
    ChmArchive.h ChmArchive.cpp ChmCheck.cpp
    HelpFile.h HelpFile.cpp HelpText.cpp
    HelpSearch.h HelpSearch.cpp
    HelpWindow.h HelpWindow.cpp
    HtmlHelp.h HtmlHelp.cpp
    HelpSystem.h HelpSystem.cpp)
