set(COMPONENT_SOURCES
    Dataset.h Dataset.cpp
    DatasetImpl.h DatasetInternal.h
    DatasetFetch.cpp DatasetOrder.cpp DatasetNavigation.cpp DatasetEdit.cpp DatasetConflict.cpp DatasetMaster.cpp DatasetValues.cpp DatasetColumns.cpp
    RowConflict.h RowWrite.h RowStore.h RowSharing.h RowSharing.cpp TextRanks.h TextRanks.cpp
    SqlText.h SqlText.cpp)
