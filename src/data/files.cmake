set(COMPONENT_SOURCES
    AutoBackup.h AutoBackup.cpp
    CodeLists.h CodeLists.cpp
    ChangeLog.h ChangeLog.cpp ChangeLogLabels.cpp ChangeLogRead.cpp
    Schema.h Schema.cpp
    NameRules.h NameRules.cpp
    ColumnRules.h ColumnRules.cpp
    DBModUnit.h DBModUnit.cpp DBModBranches.cpp DBModChanges.cpp DBModDetails.cpp DBModNames.cpp)
