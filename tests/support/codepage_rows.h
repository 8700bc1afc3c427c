// The rows of the code-page table, in the order the client's answer to the
// code-page question numbers them (from 0).
#pragma once

enum CodepageRow { KOI8, ZMUD, DOS, TRANSLIT, JMC, ISO, MAC, ZMUD6, MUSH, UTF8 };
