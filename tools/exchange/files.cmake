set(COMPONENT_SOURCES ExportCommand.cpp ImportCommand.cpp)
