# Turns a text file into a C++ source defining `const char* const <NAME>` in
# namespace <NAMESPACE> via a raw string literal, so the program carries the
# file byte for byte without reading it.
#   cmake -DIN=<file> -DOUT=<source.cpp> -DNAMESPACE=<ns> -DNAME=<identifier> -P embed_text.cmake
file(READ ${IN} CONTENT)
string(FIND "${CONTENT}" ")ledgrin\"" BAD)
if(NOT BAD EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw-string delimiter")
endif()
file(WRITE ${OUT} "namespace ${NAMESPACE} {\nextern const char* const ${NAME};\nconst char* const ${NAME} = R\"ledgrin(${CONTENT})ledgrin\";\n}\n")
