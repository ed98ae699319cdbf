# Sourced by the Wayland test sessions: the services they start (added to service_pids) end with
# them, and wait_until waits with a limit for what a service must first make ready. They run from
# a private copy beside scripts/services.sh.
source "$(dirname "${BASH_SOURCE[0]}")/services.sh"
trap stop_services EXIT
trap 'exit 1' INT TERM
