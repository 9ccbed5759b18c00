set(COMPONENT_SOURCES SummaryFigures.h SummaryFigures.cpp SummaryRun.h SummaryRun.cpp DBModSummary.cpp)
