set(COMPONENT_SOURCES
    DialogFont.h DialogFont.cpp
    AddressLists.h AddressLists.cpp
    AddressFormUnit.h AddressFormUnit.cpp
    OrgFrmUnit.h OrgFrmUnit.cpp OrgFrmForm.h OrgFrmForm.cpp OrgFrmLayout.cpp OrgFrmRules.cpp OrgFrmCommands.cpp
    OrgFrmLists.cpp
    SetupFrmUnit.h SetupFrmUnit.cpp
    VisorFrmUnit.h VisorFrmUnit.cpp
    ChangeLogFrmUnit.h ChangeLogFrmUnit.cpp
    DetailListParts.h DetailListParts.cpp
    OrgDocsLists.h OrgDocsLists.cpp
    OrgEventsLists.h OrgEventsLists.cpp
    OrgNamesList.h OrgNamesList.cpp)
