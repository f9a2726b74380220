/* The C library's headers include this file for a 32-bit x86 target. The DOS
   build uses only their declarations, never the library: nothing is needed
   here. */
