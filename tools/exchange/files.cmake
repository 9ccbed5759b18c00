set(COMPONENT_SOURCES ExportCommand.cpp)
