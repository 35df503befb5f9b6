# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -DHEADER=path/to/header.h -P EmbedText.cmake
# Writes a source file defining `const char SYMBOL[]` (the file's bytes plus a terminating zero) and
# `const uint64_t SYMBOL##Length` (the byte count without it).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR length "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}; do not edit.\n#include \"${HEADER}\"\n\nconst char ${SYMBOL}[] = {\n${bytes}0};\nconst uint64_t ${SYMBOL}Length = ${length};\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
