# The rooms of src/platform/, bottom first: a room includes only itself and
# the rooms before it in this list (scripts/check enforces it, scripts/diagram
# draws them top first). A room added to src/platform/ must be placed here.
# shellcheck disable=SC2034  # read by the scripts that source this file
platform_rooms=(process data png gl audio offscreen window)
