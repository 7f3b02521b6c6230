# SPDX-License-Identifier: LicenseRef-Proprietary
# Every file of the tree on each variant, with the mode the real kernel
# shows and the text a read gives, against the simulation's tree.
for b in k70 k71 k72; do
	board_load variant=$b
	load
	tree_dump > /tmp/tree_$b.txt
	check_file "tree of $b" /tmp/tree_$b.txt /vm/expected/tree_$b.txt
	check "$b: only the module's directories and the kernel's own" \
		"$(cd $ZP && ls -d */ | tr -d / | tr '\n' ' ')" \
		"$(if [ $b = k70 ]; then echo -n 'eth0 eth1 eth2 eth3 eth4 '; else echo -n 'eth0 eth1 eth2 eth3 eth4 eth5 '; fi)global holders notes sections switch0 "
done
unload_all
