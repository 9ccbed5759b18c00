set(COMPONENT_SOURCES
    CodeLists.h CodeLists.cpp
    Schema.h Schema.cpp
    NameRules.h NameRules.cpp
    ColumnRules.h ColumnRules.cpp
    DBModUnit.h DBModUnit.cpp DBModBranches.cpp DBModDetails.cpp DBModNames.cpp)
