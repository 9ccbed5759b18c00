set(COMPONENT_SOURCES BackupCommand.cpp RestoreCommand.cpp CommandSupport.h CommandSupport.cpp BatchInsert.h BatchInsert.cpp ScriptReader.h ScriptReader.cpp ScriptRestore.h ScriptRestore.cpp
    ScriptStatements.h ScriptStatements.cpp Checksum.h Checksum.cpp)
