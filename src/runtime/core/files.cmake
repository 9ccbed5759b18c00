set(COMPONENT_SOURCES Error.h Progress.h SystemErrors.h SystemErrors.cpp TextBlocks.h)
