# Turns a text file into a C++ source defining `const char* const <name>` via
# a raw string literal, so the program carries the file without reading it.
file(READ ${IN} CONTENT)
string(FIND "${CONTENT}" ")ledgrin\"" BAD)
if(NOT BAD EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw-string delimiter")
endif()
file(WRITE ${OUT} "namespace database {\nextern const char* const kSchemaSql;\nconst char* const kSchemaSql = R\"ledgrin(${CONTENT})ledgrin\";\n}\n")
