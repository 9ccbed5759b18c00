set(COMPONENT_SOURCES UpgradeCommand.cpp HistoryCommand.cpp OpenRegister.h)
