set(COMPONENT_SOURCES BackupCommand.cpp)
