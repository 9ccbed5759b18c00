set(COMPONENT_SOURCES BackupCommand.cpp RestoreCommand.cpp CommandSupport.h ScriptRestore.h ScriptRestore.cpp)
