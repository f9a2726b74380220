/* A .COM program: one 64 KiB segment, loaded at offset 0x100 after the
   program segment prefix. The code, the constants, the data and the table of
   static constructors are in the file; the zeroed data follow it, and the
   stack grows down from the segment's top towards them. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

psp_tail = 0x80;

SECTIONS
{
  . = 0x100;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  __file_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}
