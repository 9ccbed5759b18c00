set(COMPONENT_SOURCES
    CodeLists.h CodeLists.cpp
    Schema.h Schema.cpp
    DBModUnit.h DBModUnit.cpp DBModBranches.cpp DBModDetails.cpp)
