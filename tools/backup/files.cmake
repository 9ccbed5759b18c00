set(COMPONENT_SOURCES BackupCommand.cpp RestoreCommand.cpp CommandSupport.h ScriptRestore.h ScriptRestore.cpp
    ScriptStatements.h ScriptStatements.cpp Checksum.h Checksum.cpp)
