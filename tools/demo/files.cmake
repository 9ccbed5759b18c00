set(COMPONENT_SOURCES DemoCommand.cpp DemoData.h DemoData.cpp)
