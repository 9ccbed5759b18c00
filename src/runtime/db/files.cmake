set(COMPONENT_SOURCES Dataset.h Dataset.cpp RowStore.h SqlText.h SqlText.cpp)
