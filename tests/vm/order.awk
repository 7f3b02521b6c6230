# Listings in one order for both worlds: the console lists a directory in
# the order its entries were made, the real sysfs in its own. The output of
# every "+ ls" and "+ tree" (under -x) is sorted by name: ls's lines within
# each directory's section, tree's entries within each directory, a file
# keeping the further lines of its text. What a listing holds is compared;
# its order is not.
function flush(   i, j, t, k, out) {
	if (n == 0) return
	for (i = 2; i <= n; i++) {
		t = text[i]; k = key[i]
		for (j = i - 1; j >= 1 && key[j] > k; j--) { key[j + 1] = key[j]; text[j + 1] = text[j] }
		key[j + 1] = k; text[j + 1] = t
	}
	for (i = 1; i <= n; i++) printf "%s", text[i]
	n = 0
}
function entry(k, line) { n++; key[n] = k; text[n] = line "\n" }
/^\+ / {
	flush()
	mode = ""
	if ($0 ~ /^\+ ls( |$)/) mode = "ls"
	if ($0 ~ /^\+ tree( |$)/) { mode = "tree"; root = 1 }
	section = 0
	print
	next
}
mode == "ls" {
	if ($0 == "") { flush(); print; section++; next }
	if ($0 ~ /:$/ && n == 0) { print; next }
	entry($0, $0)
	next
}
mode == "tree" {
	if (root) { print; root = 0; next }
	match($0, /^ */)
	ind = RLENGTH
	if (ind >= 20 && n > 0) { text[n] = text[n] $0 "\n"; next }
	d = int(ind / 2)
	name = substr($0, ind + 1)
	if (name ~ /\/$/) { name = substr(name, 1, length(name) - 1); isdir = 1 }
	else { split(name, w, " "); name = w[2]; isdir = 0 }
	k = ""
	for (i = 1; i < d; i++) k = k stack[i] "\001"
	k = k name
	if (isdir) stack[d] = name
	entry(k, $0)
	next
}
{ print }
END { flush() }
