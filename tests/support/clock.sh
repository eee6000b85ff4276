# Sourced by the shell tests that time the program. Times come from the boot clock, which clock corrections
# never step: a freshly started machine may set its wall clock forward mid-test, by tens of seconds.

# Seconds since boot, to 10 ms (such as 5123.47).
clock_s() { local up _; read -r up _ </proc/uptime; echo "$up"; }

# Milliseconds since boot, in 10 ms steps.
clock_ms() { local up _; read -r up _ </proc/uptime; echo $(( 10#${up/./} * 10 )); }
