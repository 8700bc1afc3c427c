// The commands with which a player changes his own account and display:
// password, setemail, prompt, battleprompt, description, title, wimpy,
// scroll, stopfollow and graffiti.
#pragma once

struct CHAR_DATA;
class HashRequest;

// Waits (pulses) after a wrong current password, and after the restore
// settings were changed.
constexpr int WRONG_PASSWORD_WAIT = 40;
constexpr int RESTORE_SETTINGS_WAIT = 20;

// The first word of the argument is the current password; the request gets
// its check as job 0, or known_match is set when the word is "null" and the
// account has no password (no hash to make then). Returns the rest of the
// argument, or null after telling the player that no password was typed.
// The word is never kept.
char* check_current_password(CHAR_DATA* ch, char* argument, HashRequest& request, bool& known_match);
// The answer to a wrong current password: the player waits.
void refuse_current_password(CHAR_DATA* ch);

// The longest restore question and the lengths of an answer.
constexpr int RESTORE_QUESTION_MAX = 60;
constexpr int RESTORE_ANSWER_MIN = 6;
constexpr int RESTORE_ANSWER_MAX = 30;
// What the prompt command keeps of a typed prompt.
constexpr int PROMPT_MAX = 150;
