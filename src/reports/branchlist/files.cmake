set(COMPONENT_SOURCES DBModBranchList.cpp FormLabel.h FormLabel.cpp)
