set(COMPONENT_SOURCES IniFile.h IniFile.cpp)
