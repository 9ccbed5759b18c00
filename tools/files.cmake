# The commands live in their own folders (init/, demo/, backup/), each with its files.cmake.
set(COMPONENT_SOURCES main.cpp Commands.h)
