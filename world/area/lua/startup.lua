-- Runs once at start-up, before the world is read: no area, room or
-- character exists yet. Functions defined here stay for the whole run.

-- Called with every player who enters the game.
function system_player_entergame_init(ch)
end
