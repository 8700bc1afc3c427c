// Russian names of characters.
#pragma once

// In place: lower case, then the first letter upper case ("иВАН" -> "Иван").
void to_name_case(char* name);
