set(COMPONENT_SOURCES
    CodeLists.h CodeLists.cpp
    Schema.h Schema.cpp
    ColumnRules.h ColumnRules.cpp
    DBModUnit.h DBModUnit.cpp DBModBranches.cpp DBModDetails.cpp)
