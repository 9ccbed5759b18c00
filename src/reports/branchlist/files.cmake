set(COMPONENT_SOURCES DBModBranchList.cpp BranchOrder.h BranchOrder.cpp FormLabel.h FormLabel.cpp)
