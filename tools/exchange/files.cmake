set(COMPONENT_SOURCES OpenRegister.h ExportCommand.cpp ImportCommand.cpp)
