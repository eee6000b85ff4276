# Sourced by the shell tests that drive the real program in a window.

# Prints the id of the window named zorv once it is up; empty if process $1 died or $2 half-seconds passed.
# Polled, not --sync: test programs on the same display open and close windows while xdotool walks them.
find_show_window()
{
  local pid=$1 tries=$2 wid=
  for _ in $(seq "$tries"); do
    wid=$(xdotool search --name '^zorv$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  echo "$wid"
}
