set(COMPONENT_SOURCES CopyCommand.cpp RegisterCopy.h RegisterCopy.cpp)
