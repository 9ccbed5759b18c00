set(COMPONENT_SOURCES Error.h Progress.h)
