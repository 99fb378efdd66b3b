# Sourced by end-to-end scripts: wait_for_music_start PID waits until the demo
# PID has started its music (up to 20 s) and sets music_started to the moment
# it saw that (EPOCHREALTIME) and timer_tid to the timer thread's id; fails
# if the demo ended or never got there.
# Start-up starts the timer thread right before it plays the music and enters
# GLUT's main loop, and the timer thread is the first thread after SDL's audio
# thread. Polls /proc/PID/task with shell built-ins only.
music_started="" timer_tid=""
wait_for_music_start() {
  local pid=$1 audio="" task tid comm
  for _ in $(seq 4000); do
    for task in /proc/"$pid"/task/*; do
      tid=${task##*/}
      { read -r comm <"$task/comm"; } 2>/dev/null || continue
      if [ -z "$audio" ]; then
        [[ "$comm" == SDLAudio* ]] && audio=$tid
      elif [ "$tid" -gt "$audio" ] && [[ "$comm" != SDLAudio* ]]; then
        music_started=${EPOCHREALTIME}
        timer_tid=$tid
        return 0
      fi
    done
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.005
  done
  return 1
}
