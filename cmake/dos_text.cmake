# Writes the text file INPUT as OUTPUT with CR LF line ends, as DOS text,
# for the Windows zip:
#
#   cmake -DINPUT=... -DOUTPUT=... -P cmake/dos_text.cmake
#
# The texts hold no @, so that @ONLY copies them as they are.
configure_file(${INPUT} ${OUTPUT} @ONLY NEWLINE_STYLE CRLF)
