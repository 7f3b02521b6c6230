// SPDX-License-Identifier: LicenseRef-Proprietary
// The structures behind the opaque inode, file and sequence-file handles the
// module sees, open files, and the /proc read path they use.
#pragma once

#include "sim/kernel_state.h"

typedef long long seq_off_t;

struct zk_inode {
    zk_proc_dir_entry *pde = nullptr;
    void *data = nullptr;
};

struct zk_seq_file {
    char *buf = nullptr;
    size_t size = 0;
    size_t from = 0;
    size_t count = 0;
    seq_off_t index = 0;
    seq_off_t read_pos = 0;
    int (*show)(zk_seq_file *m, void *v) = nullptr;
    void *private_data = nullptr;
};

struct zk_file {
    zk_seq_file *seq = nullptr;  // set by single_open
};

namespace sim {
namespace detail {

struct ProcOpen {
    zk_inode inode;
    zk_file file;
    seq_off_t pos = 0;
};

struct OpenFile {
    std::shared_ptr<Node> node;
    NodeKind kind = NodeKind::Dir;
    bool rd = false, wr = false;
    long long pos = 0;
    // sysfs
    zk_kobject *kobj = nullptr;
    zk_attribute *attr = nullptr;
    const zk_sysfs_ops *ops = nullptr;
    std::unique_ptr<char[]> page;
    bool needs_fill = true;
    long count = 0;
    // procfs
    ProcOpen proc;
    bool proc_opened = false;
    // device
    const zk_file_operations *fops = nullptr;
    bool module_ref = false;
    zk_file devfile;
};

int proc_open(zk_proc_dir_entry *pde, ProcOpen &po);
long proc_read(ProcOpen &po, std::string &out, size_t size);
long proc_lseek(ProcOpen &po, long offset);
void proc_release(ProcOpen &po);

}  // namespace detail
}  // namespace sim
