set(COMPONENT_SOURCES
    Dataset.h Dataset.cpp
    DatasetImpl.h DatasetInternal.h
    DatasetOrder.cpp DatasetNavigation.cpp DatasetEdit.cpp DatasetMaster.cpp DatasetValues.cpp
    RowStore.h TextRanks.h TextRanks.cpp
    SqlText.h SqlText.cpp)
