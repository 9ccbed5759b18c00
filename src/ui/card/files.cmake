set(COMPONENT_SOURCES
    DialogFont.h DialogFont.cpp
    SetupFrmUnit.h SetupFrmUnit.cpp
    VisorFrmUnit.h VisorFrmUnit.cpp)
