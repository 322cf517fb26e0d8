# sshd for the SSH tunnel tests: a throwaway host key, 127.0.0.1 on a free port, password
# authentication for one test account, TCP forwarding allowed. Sourced by services.sh.
#
# The account "quillmoor-ssh" (no home, no login shell) is created once per machine; its password
# is random and kept in a root-only file, so test runs started side by side share it and nobody
# can guess it. Creating the account needs root; without root sshd is not started and the tunnel
# tests say that sshd is not available (or use QM_SSH_* exported by hand for an sshd of your own).

QM_SSH_ACCOUNT=quillmoor-ssh
QM_SSH_SECRET_DIR=/var/lib/quillmoor-ssh-test

# Prints the test account's password, creating the account and the password when missing.
ssh_test_account_password() {
  mkdir -p "$QM_SSH_SECRET_DIR" && chmod 700 "$QM_SSH_SECRET_DIR" || return 1
  (
    flock 9
    if ! id "$QM_SSH_ACCOUNT" >/dev/null 2>&1; then
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
        "$QM_SSH_ACCOUNT" || exit 1
      rm -f "$QM_SSH_SECRET_DIR/password"
    fi
    if [ ! -s "$QM_SSH_SECRET_DIR/password" ]; then
      local password
      password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
      echo "$QM_SSH_ACCOUNT:$password" | chpasswd || exit 1
      (umask 077; echo "$password" > "$QM_SSH_SECRET_DIR/password")
    fi
    cat "$QM_SSH_SECRET_DIR/password"
  ) 9>"$QM_SSH_SECRET_DIR/lock"
}

start_ssh() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "services: sshd not started: creating the test account $QM_SSH_ACCOUNT needs root" \
         "(the SSH tunnel tests will report that sshd is not available)" >&2
    return 0
  fi
  local sshd=/usr/sbin/sshd
  [ -x "$sshd" ] || { echo "services: $sshd not found (install openssh-server)" >&2; return 1; }
  local password dir port
  password=$(ssh_test_account_password) \
    || { echo "services: cannot create the SSH test account $QM_SSH_ACCOUNT" >&2; return 1; }
  dir=$(mktemp -d /tmp/quillmoor-ssh.XXXXXX)
  ssh-keygen -q -t ed25519 -N '' -C quillmoor-test-host -f "$dir/ssh_host_ed25519_key" \
    || { echo "services: ssh-keygen failed" >&2; return 1; }
  mkdir -p /run/sshd && chmod 755 /run/sshd   # sshd's privilege separation folder
  port=$(free_port)
  cat > "$dir/sshd_config" <<CONFIG
Port $port
ListenAddress 127.0.0.1
HostKey $dir/ssh_host_ed25519_key
PidFile $dir/sshd.pid
PasswordAuthentication yes
KbdInteractiveAuthentication no
PubkeyAuthentication no
UsePAM no
PermitRootLogin no
AllowUsers $QM_SSH_ACCOUNT
AllowTcpForwarding yes
PermitOpen any
StrictModes no
X11Forwarding no
PrintMotd no
# Tests connect many times side by side.
MaxStartups 200
MaxSessions 100
CONFIG
  "$sshd" -t -f "$dir/sshd_config" 2>"$dir/sshd.log" \
    || { echo "services: sshd rejects its configuration, see $dir/sshd.log" >&2; return 1; }
  "$sshd" -f "$dir/sshd_config" -E "$dir/sshd.log" \
    || { echo "services: sshd did not start, see $dir/sshd.log" >&2; return 1; }
  for _ in $(seq 1 100); do
    [ -s "$dir/sshd.pid" ] && break
    sleep 0.1
  done
  [ -s "$dir/sshd.pid" ] || { echo "services: sshd did not start, see $dir/sshd.log" >&2; return 1; }
  {
    echo "export QM_SSH_HOST=127.0.0.1"
    echo "export QM_SSH_PORT=$port"
    echo "export QM_SSH_USER=$QM_SSH_ACCOUNT"
    echo "export QM_SSH_PASSWORD=$password"
    echo "export QM_SSH_DATA=$dir"
  } >> "$QM_SERVICES_ENV"
  echo "services: sshd on 127.0.0.1:$port (user $QM_SSH_ACCOUNT, files $dir)"
}

stop_ssh() {
  if [ -z "${QM_SSH_DATA:-}" ] || [ ! -d "$QM_SSH_DATA" ]; then return 0; fi
  if [ -s "$QM_SSH_DATA/sshd.pid" ]; then
    local pid
    pid=$(cat "$QM_SSH_DATA/sshd.pid")
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$QM_SSH_DATA"
}

QM_SERVICES="$QM_SERVICES ssh"
