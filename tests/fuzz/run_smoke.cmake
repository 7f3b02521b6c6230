# SPDX-License-Identifier: LicenseRef-Proprietary
# One smoke run of a fuzz target: a fixed number of inputs from a fixed
# seed, starting from the target's corpus in the tree. What the run finds
# new goes to a scratch directory emptied first (the tree's corpus is only
# read), so every run starts from the same place.
#   cmake -DFUZZER=exe -DCORPUS=dir -DSCRATCH=dir -DRUNS=n [-DARGS=a;b] -P run_smoke.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/new)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=4096 -artifact_prefix=${SCRATCH}/ ${ARGS}
          ${SCRATCH}/new ${CORPUS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); its input is in ${SCRATCH}")
endif()
